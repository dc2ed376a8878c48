# The paint benchmark: one page of text and of hex through the real fonts.
if(NOT TARGET benchmark::benchmark)
  find_package(benchmark REQUIRED)
endif()
add_executable(paint_bench ${CMAKE_CURRENT_LIST_DIR}/paint_bench.cpp)
target_link_libraries(paint_bench PRIVATE moxt_viewer moxt_platform benchmark::benchmark)
target_include_directories(paint_bench PRIVATE ${PROJECT_SOURCE_DIR}/platform)
