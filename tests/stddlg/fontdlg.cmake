# The font dialog and the colour palette of the layer, and the viewer's
# Fonts command and dropped colours through the real program.
moxt_add_test(test_fontdlg ${CMAKE_CURRENT_LIST_DIR}/FontDialogTest.cpp)
moxt_add_test(test_colour_palette ${CMAKE_CURRENT_LIST_DIR}/ColourPaletteTest.cpp)
moxt_add_test(test_font_command ${PROJECT_SOURCE_DIR}/tests/settings/FontDialogTest.cpp)
# The tests read snapshots back to look at many pixels at once.
find_package(PNG REQUIRED)
foreach(t test_fontdlg test_font_command)
  target_link_libraries(${t} PRIVATE PNG::PNG)
endforeach()
