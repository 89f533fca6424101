# The package under test is the one on sys.path: CTest's python_package puts the package CMake
# assembles (<build>/python) first; by hand: PYTHONPATH=build/python /usr/bin/python3 -m pytest tests/python
