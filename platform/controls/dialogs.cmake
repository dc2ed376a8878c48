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
# Controls.cpp reaches each registration through a weak reference, which
# pulls nothing out of the static library by itself: a program that only
# names these classes in templates still needs them.
foreach(symbol _ZN8controls19RegisterButtonClassEv _ZN8controls23RegisterEntryFieldClassEv
               _ZN8controls19RegisterStaticClassEv _ZN8controls20RegisterListBoxClassEv
               _ZN8controls21RegisterDialogClassesEv)
  target_link_options(moxt_platform INTERFACE "LINKER:--undefined=${symbol}")
endforeach()
