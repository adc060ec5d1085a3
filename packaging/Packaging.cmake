# The installed layout and the Debian package (cpack -G DEB in the build folder).
#   bin/marblequill, bin/marblequill-dataservice    (their own install rules)
#   share/marblequill/secrets.txt, marblequill.svg  the resources folder the executable looks in
#                                                   (with the prefix /usr, secrets.txt is a link to
#                                                   /etc/marblequill/secrets.txt, a conffile)
#   share/marblequill/catalog/                      the default catalogue the package serves, with
#                                                   update.json naming this version
#   share/doc/marblequill/copyright, changelog.gz
#   share/man/man1/marblequill.1.gz, marblequill-dataservice.1.gz
#   lib/systemd/system/marblequill-dataservice.service  serves it on the loopback interface
#   share/applications/marblequill.desktop          the menu entry
#   share/icons/hicolor/scalable/apps/marblequill.svg
#   etc/xdg/autostart/marblequill.desktop           starts the picker at login (/etc for /usr)
set(MQ_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(MQ_SERVICE_PORT 47615 CACHE STRING "the loopback port of the packaged data service")

# The installed picker asks the installed service.
configure_file(${MQ_PACKAGING_DIR}/secrets.txt.in ${CMAKE_BINARY_DIR}/packaging/secrets.txt @ONLY)
install(FILES ${MQ_PACKAGING_DIR}/marblequill.svg DESTINATION share/marblequill)
install(FILES ${MQ_PACKAGING_DIR}/marblequill.desktop DESTINATION share/applications)
install(FILES ${MQ_PACKAGING_DIR}/marblequill.svg DESTINATION share/icons/hicolor/scalable/apps)
# The project's notice and licence, and where the catalogue's data and images come from.
install(FILES ${MQ_PACKAGING_DIR}/copyright DESTINATION share/doc/marblequill)
# Debian wants the changelog and the manual pages compressed the same way every time (no name,
# no time stamp).
find_program(MQ_GZIP gzip REQUIRED)
set(mq_compressed)
foreach(document changelog marblequill.1 marblequill-dataservice.1)
    set(compressed ${CMAKE_BINARY_DIR}/packaging/${document}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${MQ_GZIP} -9nc ${MQ_PACKAGING_DIR}/${document} > ${compressed}
        DEPENDS ${MQ_PACKAGING_DIR}/${document} VERBATIM)
    list(APPEND mq_compressed ${compressed})
endforeach()
add_custom_target(packaging_documents ALL DEPENDS ${mq_compressed})
install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION share/doc/marblequill)
install(FILES ${CMAKE_BINARY_DIR}/packaging/marblequill.1.gz
              ${CMAKE_BINARY_DIR}/packaging/marblequill-dataservice.1.gz
        DESTINATION share/man/man1)
if(MQ_NODE)
    install(DIRECTORY ${MQ_DEFAULT_CATALOG_DIR}/ DESTINATION share/marblequill/catalog)
    # The packaged service's update feed names the installed version: its updates come through
    # the system's package manager, so the check says it is up to date.
    configure_file(${MQ_PACKAGING_DIR}/update.json.in ${CMAKE_BINARY_DIR}/packaging/update.json
                   @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/update.json
            DESTINATION share/marblequill/catalog)
endif()

# An administrator's edit of secrets.txt must outlive upgrades, so the package keeps it in /etc
# (a conffile) and the resources folder links to it: the picker looks it up where it always
# does. Any other prefix (a test's, a user's) gets the file itself.
install(CODE "set(mq_secrets_file \"${CMAKE_BINARY_DIR}/packaging/secrets.txt\")")
install(CODE [[
    set(mq_resources "${CMAKE_INSTALL_PREFIX}/share/marblequill")
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        file(INSTALL DESTINATION "/etc/marblequill" TYPE FILE FILES "${mq_secrets_file}")
        file(MAKE_DIRECTORY "$ENV{DESTDIR}${mq_resources}")
        file(CREATE_LINK "/etc/marblequill/secrets.txt" "$ENV{DESTDIR}${mq_resources}/secrets.txt"
             SYMBOLIC)
    else()
        file(INSTALL DESTINATION "${mq_resources}" TYPE FILE FILES "${mq_secrets_file}")
    endif()
]])

# The unit names the installed files, so it is written when installing, for the prefix then in
# force (/usr in the package).
install(CODE "set(mq_unit_template \"${MQ_PACKAGING_DIR}/marblequill-dataservice.service.in\")
    set(mq_unit_file \"${CMAKE_BINARY_DIR}/packaging/marblequill-dataservice.service\")
    set(mq_service_port \"${MQ_SERVICE_PORT}\")")
install(CODE [[
    file(READ "${mq_unit_template}" mq_unit)
    string(REPLACE "@PREFIX@" "${CMAKE_INSTALL_PREFIX}" mq_unit "${mq_unit}")
    string(REPLACE "@PORT@" "${mq_service_port}" mq_unit "${mq_unit}")
    file(WRITE "${mq_unit_file}" "${mq_unit}")
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/lib/systemd/system" TYPE FILE
         FILES "${mq_unit_file}")
]])

# Decided when installing, not when configuring: the same build installs into a test prefix
# (<prefix>/etc/xdg/autostart) and into the package, whose prefix /usr keeps its
# configuration in /etc. file(INSTALL) adds DESTDIR, which cpack sets.
install(CODE "set(mq_desktop_file \"${MQ_PACKAGING_DIR}/marblequill.desktop\")")
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(mq_autostart_dir "/etc/xdg/autostart")
    else()
        set(mq_autostart_dir "${CMAKE_INSTALL_PREFIX}/etc/xdg/autostart")
    endif()
    file(INSTALL DESTINATION "${mq_autostart_dir}" TYPE FILE FILES "${mq_desktop_file}")
]])

# A quick check of the layout: install into a temporary prefix and start the installed program.
add_test(NAME installation_layout
         COMMAND ${MQ_PACKAGING_DIR}/check-install.sh ${CMAKE_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR}/tests/fixtures/catalog-small)
set_tests_properties(installation_layout PROPERTIES LABELS e2e TIMEOUT 120)

# The package on a fresh Debian 12 root: about two minutes, root and the Debian mirror needed,
# so only when asked for.
option(MQ_CHECK_DEB "register the .deb check on a fresh Debian root (packaging/check-deb.sh)" OFF)
if(MQ_CHECK_DEB)
    add_test(NAME package_on_fresh_debian COMMAND ${MQ_PACKAGING_DIR}/check-deb.sh ${CMAKE_BINARY_DIR})
    set_tests_properties(package_on_fresh_debian
                         PROPERTIES LABELS package TIMEOUT 900 SKIP_RETURN_CODE 77 RUN_SERIAL ON)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marblequill)
set(CPACK_PACKAGE_VENDOR Marblequill)
set(CPACK_PACKAGE_CONTACT "Marblequill <noreply@marblequill.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "emoji palette for X11 and Wayland desktops")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ctrl+Super+Space opens a small panel under the pointer: search an emoji by\n\
name or keyword, pick a skin tone, and it is typed into the application you\n\
were using. It works on X11 desktops and on Wayland.\n\
The catalogue comes from an emoji data service over HTTP and is cached on\n\
disk; the package runs its own service with the default catalogue on the\n\
loopback interface.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries come from dpkg-shlibdeps. What the binaries only reach at run time is named
# here: the colour emoji font (found through fontconfig), the icon theme of the tab and search
# bar symbols with Qt's SVG icon engine (a plugin; Adwaita's symbols are SVG only), and the
# certificates for the HTTPS default service, and Qt's Wayland platform plugin, which opens the
# panel on a Wayland session; xdg-open opens the download page and the Applications folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "fonts-noto-color-emoji, adwaita-icon-theme, qt6-svg-plugins | libqt6svg6, ca-certificates, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
# A user's choice to edit or remove the login entry, and the administrator's secrets.txt,
# survive upgrades. The maintainer scripts
# enable and start the data service on installation (deb-systemd-helper is essential).
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${MQ_PACKAGING_DIR}/conffiles ${MQ_PACKAGING_DIR}/postinst
    ${MQ_PACKAGING_DIR}/prerm ${MQ_PACKAGING_DIR}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
