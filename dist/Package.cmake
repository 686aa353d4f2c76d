# The Debian package that `make package` builds with CPack: everything the install rules
# place, under /usr, with the runtime dependencies that dpkg-shlibdeps reads off the
# program. Debian's triggers register the menu entry, the icons and the MIME type, so the
# package needs no maintainer scripts.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zcn-converter)
set(CPACK_PACKAGE_VERSION
    ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH})
set(CPACK_PACKAGE_VENDOR ZARVO)
set(CPACK_PACKAGE_CONTACT "ZARVO <support@zarvo.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "convert ZARVO channel files from generation A1.xx to A2.xx")
set(CPACK_PACKAGE_DESCRIPTION
    "A desktop program that turns a ZARVO channel file (.zcn) of the older
generation A1.xx into one of the newer generation A2.xx. It checks the source
completely, compresses its service database with zlib and writes the new file
beside the source, which it never changes. The same conversion runs in a
terminal with zcn-convert, for one file or many.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# zcn-converter_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.zarvo.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
