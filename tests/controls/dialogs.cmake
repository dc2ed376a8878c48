# The dialog controls and the dialog manager, on the headless display.
moxt_add_test(test_dialog_manager DialogManagerTest.cpp)
moxt_add_test(test_buttons ButtonTest.cpp)
moxt_add_test(test_entry_field EntryFieldTest.cpp)
moxt_add_test(test_list_box ListBoxTest.cpp)
moxt_add_test(test_statics StaticTest.cpp)
