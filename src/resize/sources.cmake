# kelvor_resize: defined once the folder has sources (kelvor_add_objects(kelvor_resize ...)).
