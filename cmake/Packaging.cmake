# Installation and the Debian package: `cpack -G DEB` in the build folder (scripts/package.sh
# does the whole build) makes kestrum_<version>_<arch>.deb with the window, kestrum-cli, the
# desktop entry and icon, the man pages and kestrum-cli's bash completion, the WSDL of the
# web services and their systemd unit.
include(GNUInstallDirs)

# The man pages of the window (kestrum) and of the command line (kestrum-cli).
set(manpages)
foreach(program kestrum kestrum-cli)
  configure_file(${PROJECT_SOURCE_DIR}/data/${program}.1 ${CMAKE_CURRENT_BINARY_DIR}/${program}.1 @ONLY)
  add_custom_command(
    OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${program}.1.gz
    COMMAND gzip -9 -n -c ${CMAKE_CURRENT_BINARY_DIR}/${program}.1 > ${CMAKE_CURRENT_BINARY_DIR}/${program}.1.gz
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${program}.1
    COMMENT "Compressing the man page of ${program}")
  list(APPEND manpages ${CMAKE_CURRENT_BINARY_DIR}/${program}.1.gz)
endforeach()
add_custom_target(manpage ALL DEPENDS ${manpages})

install(FILES ${manpages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The web services of a hierarchy folder as a systemd unit (kestrum-serve@NAME).
install(FILES ${PROJECT_SOURCE_DIR}/data/kestrum-serve@.service DESTINATION lib/systemd/system)
install(FILES ${PROJECT_SOURCE_DIR}/data/kestrum-cli.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME kestrum-cli)

set(CPACK_PACKAGE_NAME kestrum)
set(CPACK_PACKAGE_VENDOR Kestrum)
set(CPACK_PACKAGE_CONTACT "Kestrum developers <kestrum@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "issue card-verifiable certificates of the EAC PKI")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Kestrum issues the card-verifiable certificates of the EAC PKI (BSI TR-03110):
a CVCA trust point, link certificates, Document Verifier and terminal certificates,
directly or from checked requests, with keys in files or on PKCS#11 tokens and a
register of everything issued. A Qt window and the command line kestrum-cli share
one workflow.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The programs without their debugging information.
set(CPACK_STRIP_FILES ON)
# The shared libraries' packages come from dpkg-shlibdeps; the plugins Qt loads at run time
# (the window's platform and its SVG icon) are named here. p11-kit's proxy is the default
# PKCS#11 module, loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "p11-kit-modules, qt6-translations-l10n, bash-completion")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "opensc-pkcs11, softhsm2, openpace")

include(CPack)
