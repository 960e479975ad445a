// Resource identifiers of TallyraExt.dll.
#pragma once

#define IDR_TALLYRAEXT 101     // REGISTRY: the application identifier
#define IDR_TALLYRASHLEXT 102  // REGISTRY: the class and its shell binding
