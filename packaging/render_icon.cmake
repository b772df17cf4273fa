# Renders the icon: the whole set, square, SIZE x SIZE pixels in the
# viewer's palette, written by mandel-bench as OUTPUT. Its report is not
# wanted in the build log; its errors are.
execute_process(
  COMMAND ${BENCH} --size ${SIZE} ${SIZE} --view -2.1 -1.3 0.5 1.3 --frames 1 --warmup 0 --repeat 1
          --threads 1 --quiet --png ${OUTPUT}
  OUTPUT_QUIET
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "mandel-bench could not render the ${SIZE}x${SIZE} icon (status ${status})")
endif()
