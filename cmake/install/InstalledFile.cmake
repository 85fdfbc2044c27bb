# quorin_install_text(<file relative to the prefix> <text>): writes a file that the install makes
# rather than copies, and lists it in the install manifest.
function(quorin_install_text file text)
  set(destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${file}")
  message(STATUS "Installing: ${destination}")
  file(WRITE "${destination}" "${text}")
  list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${destination}")
  set(CMAKE_INSTALL_MANIFEST_FILES "${CMAKE_INSTALL_MANIFEST_FILES}" PARENT_SCOPE)
endfunction()
