# Effects part: mrv_add_benchmark(...) here.
