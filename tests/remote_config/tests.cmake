# The remote configuration tests serve their documents from a real HTTP server on loopback
# (cpp-httplib, Debian's libcpp-httplib-dev, built with OpenSSL, zlib and Brotli support).
pkg_check_modules(CPP_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
target_link_libraries(test_${name} PRIVATE PkgConfig::CPP_HTTPLIB)
