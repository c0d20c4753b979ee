#!/bin/sh
# GNU sort ordering fixed-width key lines byte by byte, as the list sort
# orders its records: gnu_sort.sh INPUT OUTPUT
LC_ALL=C exec sort -o "$2" "$1"
