# Install-time part of the desktop entry: its Exec names the program where this install puts
# it, so the prefix given to `cmake --install --prefix` counts (DESTDIR does not).
set(program "${CMAKE_INSTALL_PREFIX}/${ARKVEL_BINDIR}/arkvel")
# Exec's quoting rules: the path in double quotes, with ", `, $ and \ escaped; % doubled.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ARKVEL_EXEC "\"${quoted}\"")
configure_file("${ARKVEL_DESKTOP_TEMPLATE}" "${ARKVEL_DESKTOP_OUT}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ARKVEL_DATADIR}/applications" TYPE FILE
     FILES "${ARKVEL_DESKTOP_OUT}")
