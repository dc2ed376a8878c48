# The file dialog over folders the test makes.
moxt_add_test(test_file_dialog ${CMAKE_CURRENT_LIST_DIR}/FileDialogTest.cpp)
