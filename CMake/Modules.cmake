# zorv_add_module(<Name> [USES <target>...] [PRIVATE_USES <target>...])
#
# Makes the static library Zorv<Name>, known to its users as Zorv::<Name>, from every source file in
# and below the calling folder. USES are the libraries that show in the module's headers,
# PRIVATE_USES those that only its sources need. Headers are included from the folder above, so an
# include starts with the name of the module's folder.
function(zorv_add_module name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES;PRIVATE_USES")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS *.h)
    list(FILTER headers EXCLUDE REGEX /ZorvPlatform/Linux/)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR PARENT_PATH includeRoot)

    set(target Zorv${name})
    add_library(${target} STATIC ${sources})
    add_library(Zorv::${name} ALIAS ${target})
    target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS "${includeRoot}" FILES ${headers})
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_link_libraries(${target} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE_USES})
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${name})
    if(ZORV_BUILD_FUZZERS)
        target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
    set_property(GLOBAL APPEND PROPERTY ZORV_MODULES ${target})
endfunction()

# Adds each folder directly below the calling one that has a CMakeLists.txt.
function(zorv_add_subfolders)
    file(GLOB lists CONFIGURE_DEPENDS */CMakeLists.txt)
    foreach(list IN LISTS lists)
        cmake_path(GET list PARENT_PATH folder)
        add_subdirectory("${folder}")
    endforeach()
endfunction()
