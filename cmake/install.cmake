# Installing like a Debian program: the five programs in one directory (each finds tarvelin.cfg
# beside its own real file), their commands on the PATH through relative links, the
# configuration as a conffile reached from beside the programs by a relative link (so that a
# package unpacked into a scratch root reads its own), and a manual page per command.
#
# Installed like any Debian program into /usr (and /etc) unless told otherwise; stage an install
# with DESTDIR, as the configuration's place is absolute.
# (A build directory made before this rule holds CMake's default /usr/local: it moves once.)
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT OR
   (NOT DEFINED TARVELIN_PREFIX_SET AND CMAKE_INSTALL_PREFIX STREQUAL "/usr/local"))
  set(CMAKE_INSTALL_PREFIX /usr CACHE PATH "Install prefix" FORCE)
endif()
set(TARVELIN_PREFIX_SET ON CACHE INTERNAL "")
include(GNUInstallDirs)

set(TARVELIN_PROGRAM_DIR lib/tarvelin)
set(TARVELIN_CONFIG_DIR ${CMAKE_INSTALL_FULL_SYSCONFDIR}/tarvelin)
set(TARVELIN_LINKS ${PROJECT_BINARY_DIR}/install-links)

# A program beside the others without a command on the PATH (the CAD stand-in). The build tree
# gathers the programs in one directory as well (<build>/programs), so that tarvelin-site init
# finds them beside itself there too.
function(tarvelin_install_helper target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/programs)
  install(TARGETS ${target} RUNTIME DESTINATION ${TARVELIN_PROGRAM_DIR})
endfunction()

# The commands on the PATH link to the programs: a program reads the configuration beside its
# real file, which the kernel reports for a program started through a link.
function(tarvelin_install_program target)
  tarvelin_install_helper(${target})
  set(link ${TARVELIN_LINKS}/bin/${target})
  file(MAKE_DIRECTORY ${TARVELIN_LINKS}/bin)
  file(CREATE_LINK ../${TARVELIN_PROGRAM_DIR}/${target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# The configuration shipped for a site that uses the installed programs directly: drive C is the
# root (so the programs lie on C:), F the shared drive, T each user's own directory.
string(JOIN "\r\n" TARVELIN_DEFAULT_CONFIG
  "temp=t:\\" "acadexe=c:\\opt\\acad\\" "security=on" "userid=f:\\tarvelin\\"
  "log=f:\\tarvelin\\logs\\" "job=f:\\tarvelin\\jobs\\" "sort=name" "mintime=0" "")
file(WRITE ${PROJECT_BINARY_DIR}/tarvelin.cfg "${TARVELIN_DEFAULT_CONFIG}")
install(FILES ${PROJECT_BINARY_DIR}/tarvelin.cfg DESTINATION ${TARVELIN_CONFIG_DIR})
file(RELATIVE_PATH config_link ${CMAKE_INSTALL_PREFIX}/${TARVELIN_PROGRAM_DIR}
     ${TARVELIN_CONFIG_DIR}/tarvelin.cfg)
file(MAKE_DIRECTORY ${TARVELIN_LINKS}/programs)
file(CREATE_LINK ${config_link} ${TARVELIN_LINKS}/programs/tarvelin.cfg SYMBOLIC)
install(FILES ${TARVELIN_LINKS}/programs/tarvelin.cfg DESTINATION ${TARVELIN_PROGRAM_DIR})

# Manual pages, compressed as Debian ships them.
find_program(GZIP_PROGRAM gzip REQUIRED)
file(GLOB TARVELIN_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(compressed_pages)
foreach(page ${TARVELIN_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(out ${PROJECT_BINARY_DIR}/man/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${GZIP_PROGRAM} -9nc ${page} > ${out}
    DEPENDS ${page} VERBATIM)
  list(APPEND compressed_pages ${out})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .deb: dependencies as dpkg-shlibdeps finds them, the configuration as a conffile.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VENDOR "Tarvelin")
set(CPACK_PACKAGE_CONTACT "Tarvelin maintainers <tarvelin@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "time recording for draughting staff in their CAD program")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "The launcher tarvelin logs a user in, offers the jobs and drawings and hands over to the CAD\n program; the logger korvash books the time spent into the job's log on a shared drive.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# cpack (and the package test) installs what is built; it never starts a build of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
file(WRITE ${PROJECT_BINARY_DIR}/deb/conffiles "${TARVELIN_CONFIG_DIR}/tarvelin.cfg\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
