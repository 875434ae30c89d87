include(CMakePackageConfigHelpers)

foreach(dir cover embedding network phase recurrence rqa signals statistics surrogates
    toolbox)
  if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${dir})
    continue()
  endif()
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/rpcover
    FILES_MATCHING PATTERN "*.hpp"
    PATTERN detail EXCLUDE)
endforeach()

install(TARGETS rpcover EXPORT rpcoverTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ${RPCOVER_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(EXPORT rpcoverTargets NAMESPACE rpcover::
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rpcover)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/rpcoverConfig.cmake.in
  ${PROJECT_BINARY_DIR}/rpcoverConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rpcover)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/rpcoverConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/rpcoverConfig.cmake
  ${PROJECT_BINARY_DIR}/rpcoverConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/rpcover)
