target_sources(moxt_viewer PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Persistence.cpp)
