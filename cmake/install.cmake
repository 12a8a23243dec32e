# Installing like a Debian program: the programs in one directory (each finds tarvelin.cfg
# beside its own real file), their commands on the PATH through relative links, the
# configuration as a conffile in /etc reached from beside the programs by a link, a manual page
# per command, and two packages: tarvelin and tarvelin-demo.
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

# A program beside the others without a command on the PATH (the CAD stand-in, the adapter). The build tree
# gathers the programs in one directory as well (<build>/programs), so that tarvelin-site init
# finds them beside itself there too.
# A program goes into the main package unless COMPONENT names another (demo: tarvelin-demo).
function(tarvelin_install_helper target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" COMPONENT "")
  if(NOT arg_COMPONENT)
    set(arg_COMPONENT main)
  endif()
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/programs)
  install(TARGETS ${target} RUNTIME DESTINATION ${TARVELIN_PROGRAM_DIR} COMPONENT ${arg_COMPONENT})
  # A stripped program loses the compilers' notes too, as dh_strip does it.
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${TARVELIN_PROGRAM_DIR}/$<TARGET_FILE_NAME:${target}>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT ${arg_COMPONENT})
endfunction()

# The commands on the PATH link to the programs: a program reads the configuration beside its
# real file, which the kernel reports for a program started through a link.
function(tarvelin_install_command name component)
  set(link ${TARVELIN_LINKS}/bin/${name})
  file(MAKE_DIRECTORY ${TARVELIN_LINKS}/bin)
  file(CREATE_LINK ../${TARVELIN_PROGRAM_DIR}/${name} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
endfunction()

function(tarvelin_install_program target)
  tarvelin_install_helper(${target})
  tarvelin_install_command(${target} main)
endfunction()

# A script among the programs, with its command: tarvelin_install_script(file COMPONENT c).
function(tarvelin_install_script file)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" COMPONENT "")
  get_filename_component(name ${file} NAME)
  install(PROGRAMS ${file} DESTINATION ${TARVELIN_PROGRAM_DIR} COMPONENT ${arg_COMPONENT})
  tarvelin_install_command(${name} ${arg_COMPONENT})
endfunction()

# The real-CAD adapter is the CAD program of the shipped configuration: <programs>/acad/acad.exe
# links to it. Its target is made after this file is read, hence the deferred call.
set(TARVELIN_ADAPTER_DIR ${TARVELIN_PROGRAM_DIR}/acad)
function(tarvelin_install_adapter_link)
  if(NOT TARGET tarvelin-cad-open)
    return()
  endif()
  file(MAKE_DIRECTORY ${TARVELIN_LINKS}/acad)
  file(CREATE_LINK ../tarvelin-cad-open ${TARVELIN_LINKS}/acad/acad.exe SYMBOLIC)
  install(FILES ${TARVELIN_LINKS}/acad/acad.exe DESTINATION ${TARVELIN_ADAPTER_DIR} COMPONENT main)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL tarvelin_install_adapter_link)

# The configuration shipped for a site that uses the installed programs directly: drive C is the
# root (so the programs lie on C:), F the shared drive, T each user's own directory.
string(REPLACE "/" "\\" adapter_dos_dir "c:${CMAKE_INSTALL_PREFIX}/${TARVELIN_ADAPTER_DIR}/")
string(JOIN "\r\n" TARVELIN_DEFAULT_CONFIG
  "temp=t:\\" "acadexe=${adapter_dos_dir}" "security=on" "userid=f:\\tarvelin\\"
  "log=f:\\tarvelin\\logs\\" "job=f:\\tarvelin\\jobs\\" "sort=name" "mintime=0" "")
file(WRITE ${PROJECT_BINARY_DIR}/tarvelin.cfg "${TARVELIN_DEFAULT_CONFIG}")
install(FILES ${PROJECT_BINARY_DIR}/tarvelin.cfg DESTINATION ${TARVELIN_CONFIG_DIR} COMPONENT main)
# Beside the programs an absolute link (it leaves /usr for /etc, as Debian wants); a program
# unpacked elsewhere is pointed at its own configuration through TARVELIN_PROGRAM_DIR.
file(MAKE_DIRECTORY ${TARVELIN_LINKS}/programs)
file(CREATE_LINK ${TARVELIN_CONFIG_DIR}/tarvelin.cfg ${TARVELIN_LINKS}/programs/tarvelin.cfg SYMBOLIC)
install(FILES ${TARVELIN_LINKS}/programs/tarvelin.cfg DESTINATION ${TARVELIN_PROGRAM_DIR}
        COMPONENT main)

# Manual pages, compressed as Debian ships them.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(tarvelin_gzip source out)
  add_custom_command(OUTPUT ${out}
    COMMAND ${GZIP_PROGRAM} -9nc ${source} > ${out}
    DEPENDS ${source} VERBATIM)
endfunction()
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man ${PROJECT_BINARY_DIR}/deb)
file(GLOB TARVELIN_MAN_PAGES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/man/*.1)
set(main_pages)
set(demo_pages)
foreach(page ${TARVELIN_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  set(out ${PROJECT_BINARY_DIR}/man/${name}.gz)
  tarvelin_gzip(${page} ${out})
  if(name STREQUAL "tarvelin-demo.1")
    list(APPEND demo_pages ${out})
  else()
    list(APPEND main_pages ${out})
  endif()
endforeach()

# Each package's documentation: the copyright file and the Debian changelog; the main package
# the README as well.
# The Debian revision (the "-1" of 1.80-1): a rebuild of the same version with packaging changes
# takes the next one, -DTARVELIN_DEB_REVISION=2. A cache entry, so that the command line's
# value is the one used.
set(TARVELIN_DEB_REVISION 1 CACHE STRING "Debian revision of the packages")
if(NOT TARVELIN_DEB_REVISION MATCHES "^[0-9][0-9A-Za-z.+~]*$")
  message(FATAL_ERROR "TARVELIN_DEB_REVISION is no Debian revision (2, 1.1): ${TARVELIN_DEB_REVISION}")
endif()
set(TARVELIN_DEB_VERSION ${PROJECT_VERSION}-${TARVELIN_DEB_REVISION})
set(TARVELIN_MAINTAINER "Tarvelin maintainers <maintainers@tarvelin.example>"
    CACHE STRING "Maintainer of the Debian packages")
configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.Debian.in
               ${PROJECT_BINARY_DIR}/deb/changelog.Debian @ONLY)
tarvelin_gzip(${PROJECT_BINARY_DIR}/deb/changelog.Debian ${PROJECT_BINARY_DIR}/deb/changelog.Debian.gz)
add_custom_target(package_files ALL
  DEPENDS ${main_pages} ${demo_pages} ${PROJECT_BINARY_DIR}/deb/changelog.Debian.gz)
install(FILES ${main_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT main)
install(FILES ${demo_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT demo)
foreach(component main demo)
  set(package tarvelin)
  if(component STREQUAL "demo")
    set(package tarvelin-demo)
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
                ${PROJECT_BINARY_DIR}/deb/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  # What lintian reports and why it stands, in the file's comments.
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/${package}.lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${package}
          COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/tarvelin
        COMPONENT main)

# Two .deb files: tarvelin (the programs, the real-CAD adapter, the configuration as a conffile)
# and tarvelin-demo (the CAD stand-in and the demo); dependencies as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL main demo)
set(CPACK_PACKAGE_NAME tarvelin)
set(CPACK_PACKAGE_VENDOR "Tarvelin")
set(CPACK_PACKAGE_CONTACT "${TARVELIN_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TARVELIN_DEB_REVISION})
set(CPACK_DEBIAN_MAIN_PACKAGE_NAME tarvelin)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME tarvelin-demo)
set(CPACK_DEBIAN_MAIN_PACKAGE_SOURCE tarvelin)
set(CPACK_DEBIAN_DEMO_PACKAGE_SOURCE tarvelin)
# Each description: its summary line, then lines of at most 80 columns.
set(CPACK_DEBIAN_MAIN_DESCRIPTION [[time recording for draughting staff in their CAD program
The launcher tarvelin logs a user in, offers the jobs and their drawings and
hands over to the CAD program; when it ends, the logger korvash books the time
spent into the job's log on a shared drive. With them come the session runner,
the site tool that lays a site out, the report of the booked time and an
adapter that starts a real CAD program.]])
set(CPACK_DEBIAN_DEMO_DESCRIPTION [[demo site for Tarvelin with a stand-in for the CAD program
A text-mode stand-in for the CAD program, which shows the drawing and the
script that it was given, and tarvelin-demo, which lays out a demo site in a
temporary directory and walks one session there.]])
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "tarvelin (= ${TARVELIN_DEB_VERSION})")
# Without a terminal the demo walks its road in tmux.
set(CPACK_DEBIAN_DEMO_PACKAGE_RECOMMENDS tmux)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# cpack (and the package test) installs what is built; it never starts a build of its own.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
file(WRITE ${PROJECT_BINARY_DIR}/deb/conffiles "${TARVELIN_CONFIG_DIR}/tarvelin.cfg\n")
set(CPACK_DEBIAN_MAIN_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/deb/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
