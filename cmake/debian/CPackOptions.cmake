# Read by cpack after CPackConfig.cmake (CPACK_PROJECT_CONFIG_FILE). The DEB generator would
# start every package's description with the project's one summary; each of ours has its own.
unset(CPACK_PACKAGE_DESCRIPTION_SUMMARY)
