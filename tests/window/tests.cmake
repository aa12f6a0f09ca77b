# Reads the window back from the X server to see what a player would see.
find_package(X11 REQUIRED)
target_link_libraries(test_window PRIVATE X11::X11)
