# Runs after JUCE's LV2 manifest generator (cmake -D BUNDLE=<Velmora.lv2 folder> -P this file) and
# mends what it writes into dsp.ttl:
# - ranges, defaults and scale points of float parameters are written as whole numbers
#   ("lv2:minimum 1"), which Turtle reads as integers: they become decimals ("1.0");
# - the plug-in class is only lv2:Plugin: it becomes lv2:ReverbPlugin, so hosts file it under reverbs;
# - no licence is named: the combined work's licence is added.
# Running it twice changes nothing.
cmake_minimum_required(VERSION 3.22)

if(NOT BUNDLE OR NOT EXISTS "${BUNDLE}/dsp.ttl")
    message(FATAL_ERROR "VelmoraLv2Turtle: no dsp.ttl in '${BUNDLE}'")
endif()
set(ttl "${BUNDLE}/dsp.ttl")
file(READ "${ttl}" text)

# A whole number after one of these predicates, before the end of its statement or a comma (a full
# stop ends a statement only after a space: "61.715" is a decimal already).
string(REGEX REPLACE "((lv2:minimum|lv2:maximum|lv2:default|rdf:value) -?[0-9]+)([ \t]*[;,\n]|[ \t]+\\.)" "\\1.0\\3" text "${text}")

set(license "<https://spdx.org/licenses/GPL-3.0-or-later>")
string(FIND "${text}" "doap:license" has_license)
if(has_license EQUAL -1)
    string(REPLACE "\ta lv2:Plugin ;\n\tdoap:name" "\ta lv2:ReverbPlugin , lv2:Plugin ;\n\tdoap:license ${license} ;\n\tdoap:name"
        text "${text}")
endif()

string(FIND "${text}" "lv2:ReverbPlugin" has_class)
if(has_class EQUAL -1)
    message(FATAL_ERROR "VelmoraLv2Turtle: the plug-in's class statement was not found in ${ttl}")
endif()
file(WRITE "${ttl}" "${text}")
