# The libraries of the Windows build, from the prefix scripts/windows-deps fills
# (KESTRUNE_WINDOWS_DEPS): cairo, FreeType and libsndfile as static libraries through their
# pkg-config files, nlohmann json and CLI11 as headers. They get the target names the Linux
# build uses, so the folders' CMakeLists.txt need not tell the platforms apart.
set(ENV{PKG_CONFIG_LIBDIR} "${KESTRUNE_WINDOWS_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
find_package(PkgConfig REQUIRED)

# A static library's users need what its pkg-config file lists as private, too.
function(kestrune_windows_library name module)
  pkg_check_modules(${name} REQUIRED ${module})
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(PkgConfig::${name} SYSTEM INTERFACE ${${name}_STATIC_INCLUDE_DIRS})
  target_compile_options(PkgConfig::${name} INTERFACE ${${name}_STATIC_CFLAGS_OTHER})
  target_link_options(PkgConfig::${name} INTERFACE ${${name}_STATIC_LDFLAGS_OTHER})
  target_link_directories(PkgConfig::${name} INTERFACE ${${name}_STATIC_LIBRARY_DIRS})
  target_link_libraries(PkgConfig::${name} INTERFACE ${${name}_STATIC_LIBRARIES})
endfunction()

kestrune_windows_library(CAIRO cairo)
kestrune_windows_library(FREETYPE freetype2)
kestrune_windows_library(SNDFILE sndfile)

foreach(header_library nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${header_library} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${header_library} SYSTEM INTERFACE "${KESTRUNE_WINDOWS_DEPS}/include")
endforeach()
