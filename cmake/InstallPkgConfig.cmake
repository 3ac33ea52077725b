# VexloCommon.pc, for builds without CMake: `pkg-config --cflags --libs VexloCommon`. It names
# both libraries, since a program that uses the messages also calls the node library directly.
# `includedir` is the include folder itself; Cflags name the headers' folder below it.
# Its paths are relative to the file itself, so that the tree also works when installed with
# `cmake --install --prefix` to a folder chosen after configuring.
file(RELATIVE_PATH VEXLO_PC_TO_INCLUDEDIR ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig
     ${CMAKE_INSTALL_FULL_INCLUDEDIR})
configure_file(${CMAKE_CURRENT_LIST_DIR}/VexloCommon.pc.in
               ${PROJECT_BINARY_DIR}/package/VexloCommon.pc @ONLY)
# VexloWire.pc: `pkg-config --cflags --libs VexloWire`, the direct road over VexloCommon.
configure_file(${CMAKE_CURRENT_LIST_DIR}/VexloWire.pc.in
               ${PROJECT_BINARY_DIR}/package/VexloWire.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/VexloCommon.pc ${PROJECT_BINARY_DIR}/package/VexloWire.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
