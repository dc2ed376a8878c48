# The dialog controls, the dialog frame and the dialog manager.
target_sources(moxt_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Button.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EntryField.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Static.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListBox.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogCodes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogCharset.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogLook.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogFrame.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogTitle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogNavigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DialogManager.cpp)
