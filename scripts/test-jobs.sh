#!/usr/bin/env bash
# How many test cases CTest runs at once: FW_TEST_JOBS, or four more than
# the cores. A screenshot case spends most of its time waiting for its unit
# (start-up, the screen it needs), so cores alone leave them idle: on two
# cores the Release tests took 409 s six at a time where two at a time took
# 571 s.
echo "${FW_TEST_JOBS:-$(($(nproc) + 4))}"
