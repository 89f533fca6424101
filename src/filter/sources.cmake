# kelvor_filter: defined once the folder has sources (kelvor_add_objects(kelvor_filter ...)).
