# Compiles the harness and plays the host in five separate JVMs: the stored ad flag must
# survive each restart, a host without the game's activity class must not stop the game,
# and the surface's shapes must each show the whole window with its controls in reach.
foreach(v JAVAC JAVA SOURCES WORK LIBRARY ASSETS)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "RunHarness.cmake needs -D${v}=...")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/classes ${WORK}/files)
file(GLOB_RECURSE java_sources ${SOURCES}/*.java)
execute_process(COMMAND ${JAVAC} -Xlint:all -Werror -d ${WORK}/classes ${java_sources} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac failed (${rc})")
endif()
# The same classes without the game's activity.
file(COPY ${WORK}/classes/ DESTINATION ${WORK}/classes-no-activity)
file(REMOVE ${WORK}/classes-no-activity/com/brimtaro/Tumblewick/Tumblewick.class)

function(stage name classes files)
  execute_process(COMMAND ${JAVA} -Xcheck:jni -Xmx128m -cp ${classes} harness.HostHarness ${LIBRARY} ${files} ${ASSETS} ${name}
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "harness stage ${name} failed (${rc})")
  endif()
endfunction()

stage(first ${WORK}/classes ${WORK}/files)
stage(second ${WORK}/classes ${WORK}/files)
stage(third ${WORK}/classes ${WORK}/files)
file(MAKE_DIRECTORY ${WORK}/files-no-activity)
stage(no-activity ${WORK}/classes-no-activity ${WORK}/files-no-activity)
file(MAKE_DIRECTORY ${WORK}/files-shapes)
stage(shapes ${WORK}/classes ${WORK}/files-shapes)
