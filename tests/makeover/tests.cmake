# The soak writes its script with the demo's own generator (Python 3 is among the packages
# scripts/deps.sh installs).
find_package(Python3 REQUIRED COMPONENTS Interpreter)
target_compile_definitions(test_${name} PRIVATE LACQ_PYTHON="${Python3_EXECUTABLE}"
                                                LACQ_DEMO_GENERATOR="${CMAKE_SOURCE_DIR}/tools/demo/makeover_demo.py")
