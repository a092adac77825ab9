# find_package(ZorvLauncher) gives Zorv::Launcher, the shared library. A C++ project also gets the static
# modules (Zorv::Core, Zorv::Math and so on), and needs the development packages of what they use.
include("${CMAKE_CURRENT_LIST_DIR}/LauncherTargets.cmake")

if(CMAKE_CXX_COMPILER_LOADED)
    include(CMakeFindDependencyMacro)
    find_dependency(Threads)
    find_dependency(Boost COMPONENTS regex)
    find_dependency(OpenSSL 3)
    find_dependency(CURL)
    find_dependency(ZLIB)
    find_dependency(liblzf)
    include("${CMAKE_CURRENT_LIST_DIR}/ModuleTargets.cmake")
endif()
