# The frame, its menu and its scroll bars on the headless display.
moxt_add_test(test_frame_controls
  ${CMAKE_CURRENT_LIST_DIR}/FrameFixture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScrollBarTest.cpp)
