#pragma once
// Entry of the "DataSearch" task (package 5), until the data search is built
// here.

void DataSearchTask(void* argument);
