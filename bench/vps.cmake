# Identification: the evaluation on names made from the VPS database's own games,
# and the timings of the identify command and of reading the database.
add_executable(vps_eval ${CMAKE_CURRENT_SOURCE_DIR}/vps/vps_eval.cpp ${CMAKE_CURRENT_SOURCE_DIR}/vps/vpsevalset.h
                        ${CMAKE_CURRENT_SOURCE_DIR}/vps/vpsrealnames.h)
target_link_libraries(vps_eval PRIVATE ludora_vps)
target_compile_definitions(vps_eval PRIVATE LUDORA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_executable(bench_vps ${CMAKE_CURRENT_SOURCE_DIR}/vps/bench_vps.cpp ${CMAKE_CURRENT_SOURCE_DIR}/vps/vpsevalset.h)
target_link_libraries(bench_vps PRIVATE ludora_vps ludora_benchsupport)
target_compile_definitions(bench_vps PRIVATE LUDORA_EXECUTABLE="$<TARGET_FILE:ludora>")
add_dependencies(bench_vps ludora)
add_executable(bench_vps_hostile ${CMAKE_CURRENT_SOURCE_DIR}/vps/bench_vps_hostile.cpp)
target_link_libraries(bench_vps_hostile PRIVATE ludora_catalogue ludora_benchsupport)
target_compile_definitions(bench_vps_hostile PRIVATE LUDORA_EXECUTABLE="$<TARGET_FILE:ludora>")
add_dependencies(bench_vps_hostile ludora)
