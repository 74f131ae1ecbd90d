"""The sample installer stays within its download budget: everything but the payload (the
program with its embedded uninstaller), and the uninstaller on its own. Decimal units: 1.0 MB is
1,000,000 bytes and 450 KB is 450,000 bytes."""

import os
import unittest

from pe_resources import read_resources

RCDATA, UNINSTALLER_ID, PAYLOAD_ID = 10, 6, 200
INSTALLER_OVERHEAD_BUDGET = 1_000_000
UNINSTALLER_BUDGET = 450_000


class SizeBudgetTest(unittest.TestCase):
    def test_sample_installer_within_budget(self):
        with open(os.environ["ZV_SAMPLE_INSTALLER"], "rb") as handle:
            data = handle.read()
        resources = read_resources(data)
        overhead = len(data) - len(resources[(RCDATA, PAYLOAD_ID)])
        uninstaller = len(resources[(RCDATA, UNINSTALLER_ID)])
        figures = (f"installer without its payload: {overhead:,} bytes (budget "
                   f"{INSTALLER_OVERHEAD_BUDGET:,}); uninstaller: {uninstaller:,} bytes (budget "
                   f"{UNINSTALLER_BUDGET:,})")
        print(figures)
        self.assertLessEqual(overhead, INSTALLER_OVERHEAD_BUDGET, figures)
        self.assertLessEqual(uninstaller, UNINSTALLER_BUDGET, figures)


if __name__ == "__main__":
    unittest.main()
