object NameEntryMenu: TNameEntryMenu
  object NameEntryPanel: TVxRGBPanel
    KeyControl = True
    AutoSize = False
    SizeX = 1280
    SizeY = 720
    OffsetX = 0
    OffsetY = 0
    Text = 'NameBack.png'
  end
  object BtnSelFrame: TVxRGBBtn
    Parent = NameEntryPanel
    MouseControl = False
    SizeX = 84
    SizeY = 84
    OffsetX = 430
    OffsetY = 89
    NumBlock = 4
    Text = 'NameFrame.png'
    PatNormal = 3
    PatDown = 1
    AnimeWait = 4
  end
  object Btn0: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 430
    OffsetY = 89
    Tag = 0
  end
  object Btn1: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 522
    OffsetY = 89
    Tag = 1
  end
  object Btn2: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 614
    OffsetY = 89
    Tag = 2
  end
  object Btn3: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 706
    OffsetY = 89
    Tag = 3
  end
  object Btn4: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 798
    OffsetY = 89
    Tag = 4
  end
  object Btn5: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 890
    OffsetY = 89
    Tag = 5
  end
  object Btn6: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 982
    OffsetY = 89
    Tag = 6
  end
  object Btn7: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 1074
    OffsetY = 89
    Tag = 7
  end
  object Btn8: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 430
    OffsetY = 174
    Tag = 8
  end
  object Btn9: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 522
    OffsetY = 174
    Tag = 9
  end
  object Btn10: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 614
    OffsetY = 174
    Tag = 10
  end
  object Btn11: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 706
    OffsetY = 174
    Tag = 11
  end
  object Btn12: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 798
    OffsetY = 174
    Tag = 12
  end
  object Btn13: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 890
    OffsetY = 174
    Tag = 13
  end
  object Btn14: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 982
    OffsetY = 174
    Tag = 14
  end
  object Btn15: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 1074
    OffsetY = 174
    Tag = 15
  end
  object Btn16: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 430
    OffsetY = 259
    Tag = 16
  end
  object Btn17: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 522
    OffsetY = 259
    Tag = 17
  end
  object Btn18: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 614
    OffsetY = 259
    Tag = 18
  end
  object Btn19: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 706
    OffsetY = 259
    Tag = 19
  end
  object Btn20: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 798
    OffsetY = 259
    Tag = 20
  end
  object Btn21: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 890
    OffsetY = 259
    Tag = 21
  end
  object Btn22: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 982
    OffsetY = 259
    Tag = 22
  end
  object Btn23: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 1074
    OffsetY = 259
    Tag = 23
  end
  object Btn24: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 430
    OffsetY = 344
    Tag = 24
  end
  object Btn25: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 522
    OffsetY = 344
    Tag = 25
  end
  object Btn26: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 614
    OffsetY = 344
    Tag = 26
  end
  object Btn27: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 706
    OffsetY = 344
    Tag = 27
  end
  object Btn28: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 798
    OffsetY = 344
    Tag = 28
  end
  object Btn29: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 890
    OffsetY = 344
    Tag = 29
  end
  object Btn30: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 982
    OffsetY = 344
    Tag = 30
  end
  object Btn31: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 1074
    OffsetY = 344
    Tag = 31
  end
  object Btn32: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 430
    OffsetY = 429
    Tag = 32
  end
  object Btn33: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 522
    OffsetY = 429
    Tag = 33
  end
  object Btn34: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 614
    OffsetY = 429
    Tag = 34
  end
  object Btn35: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 706
    OffsetY = 429
    Tag = 35
  end
  object Btn36: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 798
    OffsetY = 429
    Tag = 36
  end
  object Btn37: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 890
    OffsetY = 429
    Tag = 37
  end
  object Btn38: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 982
    OffsetY = 429
    Tag = 38
  end
  object Btn39: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 1074
    OffsetY = 429
    Tag = 39
  end
  object Btn40: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 430
    OffsetY = 514
    Tag = 40
  end
  object Btn41: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 522
    OffsetY = 514
    Tag = 41
  end
  object Btn42: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 614
    OffsetY = 514
    Tag = 42
  end
  object Btn43: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 706
    OffsetY = 514
    Tag = 43
  end
  object Btn44: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 798
    OffsetY = 514
    Tag = 44
  end
  object BtnSpc: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 890
    OffsetY = 514
    Tag = 45
  end
  object BtnBackSpace: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 982
    OffsetY = 514
    Tag = 46
  end
  object BtnEnd: TVxRGBBtn
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 84
    SizeY = 84
    OffsetX = 1074
    OffsetY = 514
    Tag = 47
  end
  object NumScore: TVxRGBNum
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 306
    SizeY = 58
    OffsetX = 272
    OffsetY = 627
    Text = 'NameNum.png'
    Column = 9
  end
  object BtnAnime: TVxRGBBtn
    Parent = NameEntryPanel
    SizeX = 124
    SizeY = 34
    OffsetX = 887
    OffsetY = 611
    NumBlock = 2
    Text = 'NameHane.png'
    PatNormal = 2
    AnimeWait = 4
  end
  object PanelName0: TVxRGBPanel
    Parent = NameEntryPanel
    AutoSize = False
    SizeX = 172
    SizeY = 70
    OffsetX = 914
    OffsetY = 611
  end
end
