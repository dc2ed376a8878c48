# cpack -G DEB: a Debian package of what `cmake --install` puts under a
# prefix, installed under /usr. Its dependencies are the shared libraries'
# packages, as dpkg-shlibdeps finds them, and the fonts the layer draws
# with: DejaVu Sans (controls, dialogs, help, the default text font) and
# Terminus (the monospaced 8 by 16 font of HEX mode).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME moxtii)
set(CPACK_PACKAGE_VENDOR "Moxt II")
set(CPACK_PACKAGE_CONTACT "${MOXTII_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read-only file viewer for the desktop, as text or as hex")
set(CPACK_PACKAGE_DESCRIPTION "Moxt II shows a whole file in one window, either as text (lines, tabs,
optional line numbers) or as hex (offset, sixteen bytes, characters),
with scaled scroll bars, a Seek dialog for hex or text patterns, a font
dialog and online help. It never writes to the file it shows.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-terminus-otb")
# The faces the font dialog offers under their classic names, and DejaVu's
# oblique styles.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-extra, fonts-urw-base35, fonts-liberation2")
# Stripped: the package holds what cmake --install --strip puts down.
set(CPACK_STRIP_FILES ON)
# Its folders are 755 even when the builder's umask is stricter.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageModes.cmake)
include(CPack)
