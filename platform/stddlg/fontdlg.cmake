target_sources(moxt_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ColourPalette.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontDialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontDialogCatalog.cpp)
