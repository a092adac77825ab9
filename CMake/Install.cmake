# What "cmake --install" lays down: the shared library with Vantor.h and a pkg-config file, the static modules
# with their headers, and a CMake package for both.
include(CMakePackageConfigHelpers)

set(moduleHeaderFolder "${CMAKE_INSTALL_INCLUDEDIR}/ZorvLauncher")
set(packageFolder "${CMAKE_INSTALL_LIBDIR}/cmake/ZorvLauncher")

install(TARGETS ZorvLauncher EXPORT LauncherTargets
        INCLUDES DESTINATION "${CMAKE_INSTALL_INCLUDEDIR}" "${moduleHeaderFolder}")
install(FILES Game/Engine/ZorvLauncher/Vantor/Vantor.h TYPE INCLUDE)

get_property(modules GLOBAL PROPERTY ZORV_MODULES)
install(TARGETS ${modules} ZorvCore EXPORT ModuleTargets FILE_SET HEADERS DESTINATION "${moduleHeaderFolder}")

install(EXPORT LauncherTargets NAMESPACE Zorv:: DESTINATION "${packageFolder}")
install(EXPORT ModuleTargets NAMESPACE Zorv:: DESTINATION "${packageFolder}")
write_basic_package_version_file(ZorvLauncherConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES CMake/ZorvLauncherConfig.cmake "${PROJECT_BINARY_DIR}/ZorvLauncherConfigVersion.cmake"
        DESTINATION "${packageFolder}")

# Relative to the file itself, so that the prefix can be chosen when installing and the tree moved afterwards.
file(RELATIVE_PATH includeFromLibraries "${CMAKE_INSTALL_FULL_LIBDIR}" "${CMAKE_INSTALL_FULL_INCLUDEDIR}")
configure_file(CMake/ZorvLauncher.pc.in ZorvLauncher.pc @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/ZorvLauncher.pc" DESTINATION "${CMAKE_INSTALL_LIBDIR}/pkgconfig")
