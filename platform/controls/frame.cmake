# The frame window and its controls: title bar, minimize and maximize
# buttons, menu and scroll bar.
target_sources(moxt_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Frame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameButtons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FrameDrawing.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Menu.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuItems.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MenuPainter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScrollBar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TitleBar.cpp)
