# Gives an executable its application manifest and a version resource whose version is the
# project's one version. A third argument WINDOWED marks a program with windows of its own: its
# manifest asks for the common controls of version 6 (the themed ones) and says the program scales
# itself on every monitor. LIBRARY marks a DLL: a version resource only, since a library loaded
# into Explorer lives in its host's activation context.
function(quillmoss_add_resources target description)
  set(QM_NAME ${target})
  set(QM_DESCRIPTION ${description})
  # The manifest names the architecture of the program it is in: Windows refuses to start a 64-bit
  # program whose manifest says x86.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "64")
    set(QM_ARCHITECTURE amd64)
  else()
    set(QM_ARCHITECTURE x86)
  endif()
  set(QM_WINDOWED "")
  if(ARGV2 STREQUAL "WINDOWED")
    file(READ ${PROJECT_SOURCE_DIR}/cmake/windowed.manifest.in QM_WINDOWED)
  endif()
  if(ARGV2 STREQUAL "LIBRARY")
    set(QM_MANIFEST_RESOURCE "")
    set(QM_FILETYPE VFT_DLL)
    set(QM_SUFFIX .dll)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    return()
  endif()
  set(QM_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
  set(QM_MANIFEST_RESOURCE "// The application manifest (RT_MANIFEST, CREATEPROCESS_MANIFEST_RESOURCE_ID).\n1 24 \"${QM_MANIFEST}\"")
  set(QM_FILETYPE VFT_APP)
  set(QM_SUFFIX .exe)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/application.manifest.in ${QM_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS ${QM_MANIFEST})
  if(MSVC)
    # The manifest comes from the resource script; the linker must not add one of its own.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()
