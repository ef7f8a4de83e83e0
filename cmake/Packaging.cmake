# wevelconf installed as a desktop program (program, desktop entry, icon,
# AppStream metainfo, man page) and its Debian package (cpack -G DEB).
include(GNUInstallDirs)

# The day this version came out, for the metainfo, the man page and the
# package's changelog.
set(WEVELCONF_RELEASE_DATE 2026-12-12)
set(WEVELCONF_MAINTAINER "wevelconf developers <wevelconf@example.org>")

# The Debian changelog wants the same day as "Sat, 12 Dec 2026 00:00:00 +0000"
# (Sakamoto's rule gives the day of the week).
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _ "${WEVELCONF_RELEASE_DATE}")
if(NOT CMAKE_MATCH_0)
  message(FATAL_ERROR "WEVELCONF_RELEASE_DATE must read YYYY-MM-DD: ${WEVELCONF_RELEASE_DATE}")
endif()
math(EXPR _year "${CMAKE_MATCH_1} + 0")
math(EXPR _month "${CMAKE_MATCH_2} + 0")
math(EXPR _day "${CMAKE_MATCH_3} + 0")
set(_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
set(_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(_weekdays Sun Mon Tue Wed Thu Fri Sat)
math(EXPR _index "${_month} - 1")
list(GET _offsets ${_index} _offset)
list(GET _months ${_index} _monthName)
set(_y ${_year})
if(_month LESS 3)
  math(EXPR _y "${_y} - 1")
endif()
math(EXPR _weekday "(${_y} + ${_y} / 4 - ${_y} / 100 + ${_y} / 400 + ${_offset} + ${_day}) % 7")
list(GET _weekdays ${_weekday} _weekdayName)
set(WEVELCONF_RELEASE_DATE_RFC "${_weekdayName}, ${CMAKE_MATCH_3} ${_monthName} ${_year} 00:00:00 +0000")

set(_data ${CMAKE_CURRENT_BINARY_DIR}/data)
configure_file(resources/wevelconf.desktop.in ${_data}/${WEVELCONF_APP_ID}.desktop @ONLY)
configure_file(resources/wevelconf.metainfo.xml.in ${_data}/${WEVELCONF_APP_ID}.metainfo.xml @ONLY)
configure_file(docs/wevelconf.1.in ${_data}/wevelconf.1 @ONLY)
configure_file(cmake/debian/changelog.in ${_data}/changelog @ONLY)

# Man pages and changelogs are installed compressed, as Debian wants them;
# -n leaves out the time, so the package is the same from one build to the next.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
add_custom_command(OUTPUT ${_data}/wevelconf.1.gz ${_data}/changelog.gz
  COMMAND ${GZIP_EXECUTABLE} -9nkf wevelconf.1 changelog
  DEPENDS ${_data}/wevelconf.1 ${_data}/changelog
  WORKING_DIRECTORY ${_data}
  VERBATIM)
add_custom_target(wevelconf_docs ALL DEPENDS ${_data}/wevelconf.1.gz ${_data}/changelog.gz)
# The install takes the program with its man page and changelog: a build of
# the program alone (scripts/run.sh builds no more) is ready to install.
add_dependencies(wevelconf wevelconf_docs)

install(TARGETS wevelconf RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_data}/${WEVELCONF_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/wevelconf.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${WEVELCONF_APP_ID}.svg)
install(FILES ${_data}/${WEVELCONF_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${_data}/wevelconf.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_data}/changelog.gz cmake/debian/copyright docs/cli-json.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Where Debian's bash-completion looks for a command's completion, by its name.
install(FILES cli/wevelconf.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME wevelconf)

set(CPACK_PACKAGE_NAME wevelconf)
set(CPACK_PACKAGE_VENDOR "wevelconf developers")
set(CPACK_PACKAGE_CONTACT "${WEVELCONF_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "change the startup script of a text-mode world client")
set(CPACK_PACKAGE_DESCRIPTION [=[
wevelconf shows in one window what a text-mode world client reads from its
startup script, ~/.wevelrc: the visual, more and redef switches, the input
window size, the default matching style, the script folder and the worlds
with their characters, passwords, hosts and ports.

Save rewrites only those settings and the world lines and keeps every other
line of the script, comments and macros included, as it was. The script is
replaced atomically and the former one is kept as ~/.wevelrc.bak. Started
from inside the client with /quote -dexec !wevelconf, the new settings take
effect at once.]=])
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window opens on X11 with Qt's own plug-in; on Wayland it needs this one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-wayland)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
