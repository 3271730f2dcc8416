object AvgUnit: TAvgUnit
  object AvgPanel: TVxRGBPanel
    AutoSize = False
    SizeX = 1280
    SizeY = 720
  end
end
