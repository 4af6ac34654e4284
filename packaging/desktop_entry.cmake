# Install-time part of the desktop entry: its Exec names the program where this install puts
# it, so the prefix given to `cmake --install --prefix` counts (DESTDIR does not).
set(program "${CMAKE_INSTALL_PREFIX}/${ARKVEL_BINDIR}/arkvel")
# Exec's quoting rules: the path in double quotes, with ", `, $ and \ escaped; % doubled.
string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" quoted "${program}")
string(REPLACE "%" "%%" quoted "${quoted}")
set(ARKVEL_EXEC "\"${quoted}\"")
# A folder of its own for each prefix, so that installs into several prefixes at once each get
# their own Exec.
string(SHA256 prefix_key "${CMAKE_INSTALL_PREFIX}")
set(ARKVEL_DESKTOP_ENTRY "${ARKVEL_DESKTOP_DIR}/${prefix_key}/local.arkvel.control.desktop")
configure_file("${ARKVEL_DESKTOP_TEMPLATE}" "${ARKVEL_DESKTOP_ENTRY}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${ARKVEL_DATADIR}/applications" TYPE FILE FILES "${ARKVEL_DESKTOP_ENTRY}")
file(REMOVE_RECURSE "${ARKVEL_DESKTOP_DIR}/${prefix_key}")
