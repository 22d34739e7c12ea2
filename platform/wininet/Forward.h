#pragma once

typedef void* HINTERNET;
