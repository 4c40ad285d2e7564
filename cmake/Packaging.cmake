# cpack in the build folder makes the Debian package kestrum_<version>_<arch>.deb: the
# window, kestrum-cli, the desktop entry and icon, the man page and the bash completion.
# Packaging installs the two programs as they are built; it does not build the tests and
# benchmarks first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "kestrum")
set(CPACK_PACKAGE_VENDOR "halvern")
set(CPACK_PACKAGE_CONTACT "Kestrum maintainers <kestrum@halvern.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "issues the card-verifiable certificates of the EAC PKI")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
       "issues the card-verifiable certificates of the EAC PKI\n"
       "Kestrum sets up a CVCA trust point (BSI TR-03110), rolls its key over with link\n"
       "certificates, issues Document Verifier and Inspection System certificates\n"
       "directly or from received requests, and keeps a register of what it issued.\n"
       "It has a Qt window (kestrum) and a command line (kestrum-cli) that work on the\n"
       "same settings.")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
# The programs without their debugging information.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://halvern.invalid/kestrum")
# The libraries the programs link come from dpkg-shlibdeps; the plugins Qt loads at run
# time (the window's platform and its SVG icon) are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# Keys on tokens are reached through the p11-kit proxy module by default.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "p11-kit")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "softhsm2, opensc-pkcs11, openpace")
include(CPack)
