# The remote configuration tests serve their documents from a real HTTP server on loopback
# (cpp-httplib, Debian's libcpp-httplib-dev, built with OpenSSL, zlib and Brotli support), and
# the TLS test from an https one (OpenSSL, for httplib's server side).
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
find_package(OpenSSL REQUIRED)
target_link_libraries(test_${name} PRIVATE PkgConfig::CPP_HTTPLIB OpenSSL::SSL OpenSSL::Crypto)
target_compile_definitions(test_${name} PRIVATE LACQ_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/tests")
