# Adds every sub-folder of the current folder that has a CMakeLists.txt:
# apps/, tools/, bench/ and fuzz/ hold one folder per program.
file(GLOB children CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
foreach(child IN LISTS children)
  get_filename_component(dir ${child} DIRECTORY)
  add_subdirectory(${dir})
endforeach()
