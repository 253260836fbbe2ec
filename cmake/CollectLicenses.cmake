# Collects, when the build is configured, the licence texts of the libraries App links and
# of the program itself into <binary dir>/licenses, and writes license_catalog.h, which
# lists them for the licence registry. Each library's text is taken from the Debian
# package that owns the library file found on this machine: its copyright file, followed by
# the full texts in /usr/share/common-licenses that the copyright file refers to. A library
# whose package cannot be found gets a one-line note instead, and a warning at configure time.

set(_license_dir "${CMAKE_CURRENT_BINARY_DIR}/licenses")
file(MAKE_DIRECTORY "${_license_dir}")
set(_license_rule "--------------------------------------------------------------")

# Name shown on the licence page, then the library file to look for.
set(VESTREL_LICENSED_LIBRARIES
  "Qt|Qt6Core"
  "QCoro|QCoro6Core"
  "libmpv|mpv"
  "TagLib|tag"
  "QtKeychain|qt6keychain"
  "SDL2|SDL2"
  "SQLite|sqlite3"
  "FFmpeg|avcodec")

# The Debian package that owns `library` (a path), or "" when dpkg does not know it.
function(_vestrel_owning_package library out)
  set(${out} "" PARENT_SCOPE)
  find_program(_dpkg_query dpkg-query)
  if(NOT _dpkg_query)
    return()
  endif()
  file(REAL_PATH "${library}" _real)
  # Merged /usr: the package may list the file under /lib.
  string(REGEX REPLACE "^/usr/lib/" "/lib/" _unmerged "${_real}")
  foreach(_path IN ITEMS "${_real}" "${_unmerged}")
    execute_process(COMMAND "${_dpkg_query}" -S "${_path}"
      OUTPUT_VARIABLE _owner RESULT_VARIABLE _rc ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(_rc EQUAL 0 AND _owner MATCHES "^([^:, ]+)")
      set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

# Writes the licence text of `name` from the copyright file of Debian package `package`.
function(_vestrel_write_package_license name package file)
  set(_copyright "/usr/share/doc/${package}/copyright")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${_copyright}")
  file(READ "${_copyright}" _body)
  execute_process(COMMAND dpkg-query -W -f=\${Version} "${package}"
    OUTPUT_VARIABLE _version ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(_text "This application uses ${name} (Debian package ${package} ${_version}).\n\n")
  if(_body MATCHES "\nSource: *([^\n]+)")
    string(APPEND _text "Source code: ${CMAKE_MATCH_1}\n\n")
  endif()
  string(APPEND _text "${_license_rule}\n\n${_body}")
  string(REGEX MATCHALL "/usr/share/common-licenses/[A-Za-z0-9+-]+(\\.[0-9]+)?" _refs "${_body}")
  list(REMOVE_DUPLICATES _refs)
  foreach(_ref IN LISTS _refs)
    if(EXISTS "${_ref}" AND NOT IS_DIRECTORY "${_ref}")
      file(READ "${_ref}" _full)
      string(APPEND _text "\n${_license_rule}\n\n${_ref}:\n\n${_full}")
    endif()
  endforeach()
  file(WRITE "${file}.new" "${_text}")
  file(COPY_FILE "${file}.new" "${file}" ONLY_IF_DIFFERENT)
  file(REMOVE "${file}.new")
endfunction()

set(_catalog "")
set(_license_files "")

# The program's own licence first.
set(_own "${_license_dir}/Vestrel.txt")
file(READ "${CMAKE_SOURCE_DIR}/LICENSE" _own_text)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/LICENSE")
file(WRITE "${_own}.new" "Vestrel ${PROJECT_VERSION} is free software: you can redistribute it and/or modify it\n"
  "under the terms of the GNU General Public License, version 3 or (at your option) any later\n"
  "version, whose text follows.\n\n${_license_rule}\n\n${_own_text}")
file(COPY_FILE "${_own}.new" "${_own}" ONLY_IF_DIFFERENT)
file(REMOVE "${_own}.new")
string(APPEND _catalog "    {\"Vestrel\", \":/licenses/Vestrel.txt\"},\n")
list(APPEND _license_files "${_own}")

foreach(_entry IN LISTS VESTREL_LICENSED_LIBRARIES)
  string(REPLACE "|" ";" _parts "${_entry}")
  list(GET _parts 0 _name)
  list(SUBLIST _parts 1 -1 _library_names)
  find_library(_vestrel_lib_${_name} NAMES ${_library_names})
  set(_package "")
  if(_vestrel_lib_${_name})
    _vestrel_owning_package("${_vestrel_lib_${_name}}" _package)
  endif()
  set(_file "${_license_dir}/${_name}.txt")
  if(_package AND EXISTS "/usr/share/doc/${_package}/copyright")
    _vestrel_write_package_license("${_name}" "${_package}" "${_file}")
  else()
    message(WARNING "No licence text found for ${_name}; the licence page names it without one.")
    file(WRITE "${_file}" "This application uses ${_name}. Its licence text was not available when this build was made.\n")
  endif()
  string(APPEND _catalog "    {\"${_name}\", \":/licenses/${_name}.txt\"},\n")
  list(APPEND _license_files "${_file}")
endforeach()

file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/license_catalog.h.new"
  "#pragma once\n// Generated when the build is configured (cmake/CollectLicenses.cmake).\n\n"
  "namespace vestrel {\n\nstruct LicenseCatalogEntry {\n    const char* package;\n    const char* resource;\n};\n\n"
  "inline constexpr LicenseCatalogEntry kLicenseCatalog[] = {\n${_catalog}};\n\n}  // namespace vestrel\n")
file(COPY_FILE "${CMAKE_CURRENT_BINARY_DIR}/license_catalog.h.new" "${CMAKE_CURRENT_BINARY_DIR}/license_catalog.h" ONLY_IF_DIFFERENT)
file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/license_catalog.h.new")

set(VESTREL_LICENSE_FILES ${_license_files})
