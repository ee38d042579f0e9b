# JPEG decoding and encoding of the capture window beside libjpeg-turbo's own
# djpeg and cjpeg (package libjpeg-turbo-progs) on the same files in the same run.
add_executable(bench_pictures ${CMAKE_CURRENT_LIST_DIR}/pictures/jpegbench.cpp)
target_link_libraries(bench_pictures PRIVATE ludora_pictures)
