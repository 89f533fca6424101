# kelvor_stats: defined once the folder has sources (kelvor_add_objects(kelvor_stats ...)).
