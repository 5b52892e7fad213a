# skypaw_embed_text(TARGET NAMESPACE FILE...): each FILE (relative to the current source folder)
# becomes the header <current source folder relative to the tree>/FILE.h in the build tree, holding
# the text as `inline constexpr char k<Stem><Ext>[]` (scene.vert -> kSceneVert) in NAMESPACE.
function(skypaw_embed_text target namespace)
  file(RELATIVE_PATH folder "${CMAKE_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(root "${CMAKE_BINARY_DIR}/embedded")
  set(headers)
  foreach(file IN LISTS ARGN)
    get_filename_component(stem "${file}" NAME_WE)
    get_filename_component(ext "${file}" LAST_EXT)
    string(SUBSTRING "${ext}" 1 -1 ext)
    set(name "")
    foreach(part IN ITEMS "${stem}" "${ext}")
      string(SUBSTRING "${part}" 0 1 first)
      string(TOUPPER "${first}" first)
      string(SUBSTRING "${part}" 1 -1 rest)
      string(APPEND name "${first}${rest}")
    endforeach()
    set(input "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
    set(output "${root}/${folder}/${file}.h")
    add_custom_command(OUTPUT "${output}"
      COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${output} -DNAME=k${name}
              -DNAMESPACE=${namespace} -P "${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake"
      DEPENDS "${input}" "${CMAKE_SOURCE_DIR}/cmake/EmbedText.cmake"
      COMMENT "Embedding ${folder}/${file}")
    list(APPEND headers "${output}")
  endforeach()
  target_sources(${target} PRIVATE ${headers})
  target_include_directories(${target} PRIVATE "${root}")
endfunction()
