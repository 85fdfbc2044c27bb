# Run by `cmake --install`: the desktop entry names the installed program by its full path, so that
# opening a quorinpro: URL does not depend on PATH. Given: QUORIN_DESKTOP_ENTRY (the entry as
# written, with "Exec=quorin-pro "), QUORIN_DESKTOP_FILE and QUORIN_DESKTOP_PROGRAM relative to the
# prefix.
include(${CMAKE_CURRENT_LIST_DIR}/InstalledFile.cmake)
get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)
set(program "${prefix}/${QUORIN_DESKTOP_PROGRAM}")
# A plain path where it can be: simple openers split Exec at spaces and know no quotes. Otherwise
# the entry format's quoting, whose backslashes the string format escapes once more.
if(program MATCHES "^[A-Za-z0-9_./+@%,:=-]+$")
  set(exec "${program}")
else()
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${program}")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
file(READ "${QUORIN_DESKTOP_ENTRY}" entry)
string(FIND "${entry}" "\nExec=quorin-pro " at)
if(at LESS 0)
  message(FATAL_ERROR "${QUORIN_DESKTOP_ENTRY} has no line \"Exec=quorin-pro ...\"")
endif()
string(REPLACE "\nExec=quorin-pro " "\nExec=${exec} " entry "${entry}")
quorin_install_text("${QUORIN_DESKTOP_FILE}" "${entry}")
