# The sdl display backend. It also speaks to X directly for what SDL does
# not tell (is a window manager running) and cannot do (raise a window
# without asking for the focus).
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET GLOBAL x11)
target_sources(moxt_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Cp850.cpp
  ${CMAKE_CURRENT_LIST_DIR}/KeyTranslator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/NativeWindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SdlBackend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/StagingBuffer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/X11Desktop.cpp)
target_link_libraries(moxt_platform PRIVATE PkgConfig::X11)
