# Where an install puts the program's files, and the name the desktop knows
# it by. Included before the folders, whose code needs some of these; the
# install rules themselves are in packaging/.
include(GNUInstallDirs)

# The desktop entry, the metainfo and the icon are named after this id, and
# the program reports it as its desktop file name. Reverse-DNS of the home page.
set(YMX_APP_ID "example.yinmoxuan.Yinmoxuan" CACHE STRING "The program's desktop and AppStream id")

# The package's data folder, holding the starter catalogue.
set(YMX_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/yinmoxuan")

# The program finds the starter catalogue relative to its own folder, so a
# staged or relocated install works as well as one under /usr. The build
# tree keeps the same layout under its bin/.
file(RELATIVE_PATH YMX_STARTER_FROM_PROGRAM "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/yinmoxuan")
